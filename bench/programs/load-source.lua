-- Loading a large source file: a Lua chunk returning nested tables of strings and
-- integers, then walked to count what it holds.
local data = assert(loadfile("load-input.lua"))()

local tables, ints, strings, chars, total = 0, 0, 0, 0, 0
local function walk(value)
  local kind = type(value)
  if kind == "table" then
    tables = tables + 1
    for _, item in ipairs(value) do
      walk(item)
    end
  elseif math.type(value) == "integer" then
    ints = ints + 1
    total = (total + value) % 1000000
  elseif kind == "string" then
    strings = strings + 1
    chars = chars + #value
  end
end

walk(data)
print(tables, ints, strings, chars, total)
