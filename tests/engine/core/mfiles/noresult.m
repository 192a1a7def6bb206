function noresult(x)
q = x;
