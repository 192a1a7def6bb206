% a script that calls a function
z = 1;
z = inner(z);
