#pragma once

namespace ludavia::analysis {

// Builds every constant table and compiled pattern of the contest rules now, at start, so that
// no request pays for it and every thread afterwards only reads them.
void preparer_analyse();

}  // namespace ludavia::analysis
