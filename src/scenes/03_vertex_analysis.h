// The head-up display of window 3.
#pragma once

// The column of projected points in cell mode, rows 8 ... 98: entry 100 + row
// first, the caller's colour, texture and blending. Entries past the table's
// 418 are left out.
void drawNumberColumn(int row);
