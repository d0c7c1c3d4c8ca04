// Joins the container named by the box's first argument; each function is called by the message
// of the same name sent to the js box, with the message's arguments.
var notes = new RixaContainer(jsarguments[1]);

// "addtrack <name>": a time-tagged track of that name, then the number of tracks out of the outlet.
function addtrack(name) {
  notes.addTrack(name, 100, 2, "@timetagged", "yes");
  outlet(0, "tracks", notes.numTracks);
}

// "has <name>": whether the container has a track of that name (1 or 0).
function has(name) {
  outlet(0, "has", name, notes.hasTrack(name));
}
