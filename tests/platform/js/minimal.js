// Only a bang function: every other message has nowhere to go.
function bang() { outlet(0, "minimal"); }
