function y = modrec(n)
y = tm_callback('modrec', n + 1);
