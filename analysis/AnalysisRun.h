#pragma once

class QString;
class RunView;
struct SharedState;

// The five value labels as a fresh window shows them: "0" lines, everything else empty.
void ResetLabels(RunView &view);

// One analysis run over the file at `path`, from the reset of the labels to the count of distribution lines,
// showing each value through `view` as soon as it is known. Throws RunError when the run ends early; what was
// shown by then stays shown. The lists of `state` must exist.
void analysisRun(SharedState &state, RunView &view, const QString &path);
