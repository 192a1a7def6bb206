% a script whose only line evaluates itself
eval('evalscr')
