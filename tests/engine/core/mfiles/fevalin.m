function y = fevalin(x)
y = feval('sin', x) + feval('feval', 'abs', x);
