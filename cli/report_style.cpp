/*
 * Supplies the reports' CSS as one string literal, screen rules first and print rules after them,
 * so that at equal specificity the print rules win on paper.
 */
#include "report_style.h"

namespace korva::cli {

// The literal has static storage: the pointer stays valid for the whole run and is not to be
// freed.
const char *reportStyle()
{
    // The raw literal ends at the first closing parenthesis followed by a double quote, so no rule
    // may contain that pair.
    return R"(body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 10pt; color: #111; margin: 1.5em; }
h1 { font-size: 16pt; margin: 0 0 0.5em 0; }
h2 { font-size: 12pt; margin: 1.2em 0 0.4em 0; }
table { border-collapse: collapse; }
th, td { text-align: left; padding: 0.15em 0.6em; vertical-align: top; }
table.facts th { font-weight: normal; color: #444; }
table.settings, table.modules { width: 100%; }
table.modules { margin-top: 1em; }
table.settings th, table.modules th { border-bottom: 1.5pt solid #111; }
table.settings td, table.modules td { border-bottom: 0.5pt solid #ccc; }
tr.changed td { background: #fff2a8; font-weight: bold; }
.ok { color: #0a6b12; font-weight: bold; }
.failed { color: #b00020; font-weight: bold; }
.note { color: #444; font-size: 8.5pt; }
ul.warnings li { color: #8a4b00; }
code { font-family: "DejaVu Sans Mono", monospace; font-size: 8.5pt; word-break: break-all; }
@page { size: A4; margin: 15mm 12mm; }
@media print {
  body { margin: 0; font-size: 8.5pt; }
  .back { display: none; }
  a { color: inherit; text-decoration: none; }
  thead { display: table-header-group; }
  tr { page-break-inside: avoid; }
  tr.changed td { background: #fff2a8; -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)";
}

} // namespace korva::cli
