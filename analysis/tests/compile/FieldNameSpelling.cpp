// Compiled by the tests twice: with a catalogued field name it builds, with a misspelled one
// (VX_MISSPELLED) it must not, since every name given to a report is checked at compile time.
#include "core/MediaReport.h"

void SetFormat(vxa::StreamFields& fields) {
#ifdef VX_MISSPELLED
  fields.Set("Fromat", "PNG");
#else
  fields.Set("Format", "PNG");
#endif
}
