function r = evalbad(x)
y = x;
r = eval('z = 1; addone(2) + undefinedThing');
