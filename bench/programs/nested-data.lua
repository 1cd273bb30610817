-- JSON-like data: an array of tables holding strings, integers, arrays and a nested table,
-- built and then walked to count what it holds. A table with a first element is an array.
local records = {}
for i = 1, 100000 do
  records[i] = {
    id = i,
    name = "user" .. i,
    scores = { i % 10, i % 7, i % 3 },
    tags = { "t" .. (i % 5), "g" .. (i % 11) },
    address = { city = "Springfield", zip = i % 100000 },
  }
end

local maps, arrays, ints, strings, chars, total = 0, 0, 0, 0, 0, 0
local function walk(value)
  local kind = type(value)
  if kind == "table" then
    if value[1] ~= nil then
      arrays = arrays + 1
    else
      maps = maps + 1
    end
    for _, item in pairs(value) do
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

walk(records)
print(maps, arrays, ints, strings, chars, total)
