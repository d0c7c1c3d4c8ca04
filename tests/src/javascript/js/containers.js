// Holds RixaContainer objects under keys and reports on them; every report goes out of outlet 0.
var held = {};

function rest(args, from) { return Array.prototype.slice.call(args, from); }
function report(key) {
  var c = held[key];
  outlet(0, "sizes", key, c.numBuffers, c.numTracks, c.bufferIndex);
}

function make(key, name) {
  held[key] = arguments.length > 1 ? new RixaContainer(name) : new RixaContainer();
  report(key);
}
function drop(key) { delete held[key]; gc(); outlet(0, "dropped", key); }
function sizes(key) { report(key); }
function setProp(key, prop, value) { held[key][prop] = value; report(key); }
function setBool(key, prop, value) { held[key][prop] = value !== 0; report(key); }
function setTracks(key, n) { held[key].numTracks = n; report(key); }

function call(key, method) {
  var c = held[key], r = c[method].apply(c, rest(arguments, 2));
  outlet(0, "called", method, typeof r);
}
function callArray(key, method) { held[key][method](rest(arguments, 2)); }
function callArrayPlus(key, method, x, y) { held[key][method]([x], y); }
function callSpecial(key, method) { held[key][method](null); held[key][method]({ a: 1 }); held[key][method](true, 0.1, {}, undefined, "s"); }
function callLong(key, method, n) {
  var a = [];
  for (var i = 0; i < n; i++) a.push(i);
  held[key][method].apply(held[key], a);
  held[key][method](a);
}

function hasKinds(key) {
  var c = held[key];
  outlet(0, "has", c.hasTrack(), c.hasTrack(0), c.hasTrack(1), c.hasTrack(2), c.hasTrack(1.5), c.hasTrack(true),
         c.hasTrack("t1"), c.hasTrack("zz"), c.hasTrack(null));
}
function same(a, b) { outlet(0, "same", held[a].numTracks === held[b].numTracks); }
function misuse() {
  var P = RixaContainer.prototype, results = [];
  function attempt(f) { try { f(); results.push("ok"); } catch (e) { results.push(e.message); } }
  attempt(function () { return P.numTracks; });
  attempt(function () { P.bufferIndex = 2; });
  attempt(function () { P.print(); });
  attempt(function () { P.hasTrack(); });
  attempt(function () { Object.create(P).addTrack("x"); });
  attempt(function () { return Object.getOwnPropertyDescriptor(P, "numTracks").get.call(5); });
  for (var i = 0; i < results.length; i++) outlet(0, "misuse", results[i]);
}
function noNew(key, name) { held[key] = RixaContainer(name); report(key); }
function funnyCall() { outlet(0, "funny", typeof funny(), typeof funny(1, "a", [2]), funny.length); }
function keys(key) { var ks = []; for (var k in held[key]) ks.push(k); outlet(0, "keys", ks.join(",")); }
function finDuringCall(key) {
  var c = held[key], a = [];
  Object.defineProperty(a, 0, { get: function () { Duktape.fin(RixaContainer.prototype)(c); return "x"; } });
  try { c.merge(a); outlet(0, "no-throw"); } catch (e) { outlet(0, "threw", e.message); }
}
function finByHand(key) {
  var fin = Duktape.fin(RixaContainer.prototype), c = held[key];
  fin(c); fin(c); fin({});
  try { outlet(0, "no-throw", c.numTracks); } catch (e) { outlet(0, "threw", e.message); }
}
function sparse(key) {
  var a = [];
  a.length = 4294967295;
  try { held[key].merge(a); outlet(0, "no-throw"); } catch (e) { outlet(0, "threw", e.message); }
}
// Uncaught: the box reports the error with the line of the failing call, the next one.
function uncaught(key) {
  if (key === "prototype") RixaContainer.prototype.print();
  else Object.create(RixaContainer.prototype).numTracks;
}
