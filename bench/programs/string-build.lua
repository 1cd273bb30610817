-- String building: a million numbers, each followed by a comma, joined into one string.
local parts = {}
for i = 1, 1000000 do
  parts[i] = i .. ","
end
local text = table.concat(parts)
print(#text, text:sub(-12))
