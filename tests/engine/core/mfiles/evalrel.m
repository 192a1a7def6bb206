function r = evalrel(x)
eval('b := a * 3;');
r = x;
