// Answers every kind of message the js object passes on; two inlets, two outlets.
inlets = 2;
outlets = 2;

function bang() { outlet(0, "got-bang", inlet); }
function msg_int(n) { outlet(0, "got-int", n); }
function msg_float(f) { outlet(0, "got-float", f); }
function list() { outlet(1, arrayfromargs(arguments)); }
function greet(who, times) { outlet(0, "hello", who, times); }
function anything() { outlet(1, "other", messagename, arrayfromargs(arguments)); }
function talk() { post("a", 1, 2.5); post("partial "); post("line\nnext\n"); post("tail"); }
function args() { outlet(0, jsarguments); }
function mixed() { outlet(0, "mixed", [1, "two", [3]], true, null); }
function empty() { outlet(1); }
function fail() { var o = null; return o.field; }
function bad() { outlet(5, 1); }
