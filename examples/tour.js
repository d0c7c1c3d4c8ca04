// The tour's script: joins the container of the tovel box named duet, by name, through RixaContainer.
var name = jsarguments.length > 1 ? String(jsarguments[1]) : "duet";
var duet = new RixaContainer(name);  // one more holder: the box and the script share the tracks

// A summary out of the outlet: the name, buffers, tracks, and whether a track named sections exists.
function bang() {
  outlet(0, "summary", name, duet.numBuffers, duet.numTracks, duet.hasTrack("sections"));
}

// Container messages go straight to the container, in the script's buffer.
function addtrack(track) { duet.addTrack(track); bang(); }
function removetrack(track) { duet.removeTrack(track); bang(); }
function show() { duet.print(); }
