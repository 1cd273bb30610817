-- Table fields read and written in a loop, by name and by a computed key.
local point = { x = 0, y = 0, hits = 0 }
local counts = { red = 0, green = 0, blue = 0, black = 0, white = 0 }
local colours = { "red", "green", "blue", "black", "white" }
for i = 1, 2000000 do
  point.x = (point.x + i) % 1009
  point.y = (point.y + point.x) % 1009
  point.hits = point.hits + 1
  local colour = colours[i % 7 % 5 + 1]
  counts[colour] = counts[colour] + 1
end
print(point.x, point.y, point.hits, counts.red, counts.green, counts.blue, counts.black,
      counts.white)
