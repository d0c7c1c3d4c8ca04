// Does not compile.
function broken( { }
