-- Inner loops that end on their own condition (compare with loop-break).
local acc = 0
for i = 1, 2000000 do
  local j = 0
  repeat
    j = j + 1
  until (i + j) % 7 == 0
  acc = acc + j
end
print(acc)
