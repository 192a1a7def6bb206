function y = badcomma(x,)
y = x;
