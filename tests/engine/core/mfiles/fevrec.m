function r = fevrec(n)
r = feval('fevrec', n + 1);
