#pragma once

namespace korva::cli {

// The tool's exit statuses. diff uses Success for "the same" and Failed for
// "different".
enum ExitStatus : int {
    Success = 0,  // done, and verified where a verb verifies
    Failed = 1,   // a module failed, refused, or does not hold what was sent
    Unusable = 2, // nothing was tried: a wrong argument or an unusable file
};

} // namespace korva::cli
