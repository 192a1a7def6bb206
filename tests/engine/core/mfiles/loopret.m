function r = loopret(n)
r = 0;
for k = 1:n
  r = k;
  if k == 3
    return
  end
end
r = -1;
