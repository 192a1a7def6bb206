function r = evalset(x)
eval('b = a * 3;');
r = x;
