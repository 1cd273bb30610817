-- Deflate (raw, no zlib header) of 50 MB with lua-zlib at zlib's default level, and inflate
-- back. The compressed size depends on the compressor: it is a note ("#" line), not part of
-- the result that the languages must agree on.
local zlib = require("zlib")

local file = assert(io.open("deflate-input.bin", "rb"))
local data = file:read("a")
file:close()

local packed = zlib.deflate(6, -15)(data, "finish")
local unpacked = zlib.inflate(-15)(packed)
print(#data, unpacked == data)
print("# deflate:", #packed, "bytes")
