-- Tables of integers: append a million generated values, insert ten thousand at the head
-- of another table, sort the million.
local x, y = 1, 1
local values = {}
for i = 1, 1000000 do
  x = (x * 171) % 30269
  y = (y * 172) % 30307
  values[i] = x * 30307 + y
end
local front = {}
for i = 1, 10000 do
  table.insert(front, 1, values[i])
end
table.sort(values)
print(#values, values[1], values[500000], values[#values], #front, front[1], front[#front])
