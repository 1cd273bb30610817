-- Calls ending in an explicit `return`.
local function step(acc, i)
  return (acc + i) % 1000003
end

local acc = 0
for i = 1, 5000000 do
  acc = step(acc, i)
end
print(acc)
