// Uses the class Probe and the function probeKinds that the test's extension defines.
var kept = new Probe(99);  // released only when the context ends

function make() { var p = new Probe(7); outlet(0, "made", p.value, p.label); }
function plain() { var p = Probe(3); outlet(0, "plain", p.value, p instanceof Probe); }
function setValue() { var p = new Probe(1); p.value = 5; p.value = 2.5; p.value = "9"; outlet(0, "set", p.value); }
function readonly() { var p = new Probe(1); p.label = "x"; outlet(0, "label", p.label); }
function strictReadonly() {
  "use strict";
  var p = new Probe(1);
  try { p.label = "x"; outlet(0, "no-throw"); } catch (e) { outlet(0, "threw", e.name); }
}
function failCtor() { try { new Probe("fail"); outlet(0, "no-throw"); } catch (e) { outlet(0, "threw", e.message); } }
function silentCtor() { try { new Probe("silent"); outlet(0, "no-throw"); } catch (e) { outlet(0, "threw", e.message); } }
function onProto() { try { var v = Probe.prototype.value; outlet(0, "no-throw", v); } catch (e) { outlet(0, "threw", e.message); } }
function sums() { var p = new Probe(0); outlet(0, "sums", p.sum(1, 2, 3), p.sum([1.5, 2, [4], null]), p.sum()); }
function sumBad() { var p = new Probe(0); try { p.sum("a"); outlet(0, "no-throw"); } catch (e) { outlet(0, "threw", e.message); } }
function kinds() {
  outlet(0, "kinds", probeKinds(undefined, null, true, 3, 2.5, "x", {}, [1], 4294967296, -2147483648, Symbol("s")));
}
function whoami() { var p = new Probe(0); outlet(0, p.whoami(), p.whoami.name, p.whoami.length); }
function collect() { var p = new Probe(42); p = null; gc(); outlet(0, "collected"); }
function keys() { var p = new Probe(1), ks = []; for (var k in p) ks.push(k); outlet(0, "keys", ks.join(",")); }
function permanent() { var ok = delete Probe.prototype.value; outlet(0, "deleted", ok, typeof new Probe(2).value); }
function hidden() { var p = new Probe(5), n = Object.getOwnPropertyNames(p).length; outlet(0, "own", n); }
function foreign() {
  var o = new OtherProbe(4), get = Object.getOwnPropertyDescriptor(Probe.prototype, "value").get;
  Duktape.fin(Probe.prototype)(o);
  try { outlet(0, "no-throw", get.call(o)); } catch (e) { outlet(0, "threw", e.message, o.value); }
}
function coroutine() { outlet(0, "coroutines", typeof Duktape.Thread); }
