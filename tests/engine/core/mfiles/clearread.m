function y = clearread()
a = 3; clear a; y = a + 1;
