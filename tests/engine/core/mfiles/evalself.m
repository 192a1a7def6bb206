function r = evalself()
r = eval('evalself');
