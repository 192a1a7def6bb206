function y = countdown(n)
y = 0;
while n > 0
  n = n - 1;
  y = y + 1;
end
