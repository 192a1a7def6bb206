function y = evalinput(v)
eval('a = 9;');
y = v * 2;
