scriptvar = 42;
