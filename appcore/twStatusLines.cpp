#include "twStatusLines.h"

#include <cstdarg>
#include <cstdio>

namespace {

const char* DriverErrorText(int number)
{
  switch (number) {
    case 5401: return "Halvik H9 Not connect";
    case 5402: return "Halvik H9 Out of Distance";
    case 5403: return "Halvik H9 Can't Ready";
    case 5404: return "Halvik H9 Measure Error";
    case 5405: return "Halvik H9 AF Motor Driving";
    case 5406: return "Halvik H9 Memory Write Error";
    case 5407: return "Halvik H9 Memory Read Error";
    case 5408: return "Halvik H9 Porwer On Reset Occured";
    case 5409: return "Halvik H9 Something wrong with the scanner head";
    case 5500: return "Halvik H9 PC Memory allocation error";
    case 5501: return "Halvik H9 PC File write error";
    case 5502: return "Halvik H9 PC File read error";
    case 5503: return "Halvik H9 PC There are no points";
    case 5504: return "Halvik H9 PC Illegal format file";
    case 5505: return "Halvik H9 PC Please capture chart data again";
    case 5506: return "Halvik H9 PC Illegal parameter";
    case 5507: return "Halvik H9 PC No image data";
    case 5600: return "Halvik H9 PC Something wrong library";
    case 1018: return "Model file can't be opened";
    case 1019: return "Model file is damaged, loading stopped";
    case 1020: return "File can't be written, the old one is kept";
    case 1021: return "File import failed";
    case 1022: return "File read in part";
    case 1023: return "File type can't hold the scene, nothing written";
    case 1024: return "File written without what its type can't hold";
    default: return nullptr;
  }
}

}  // namespace

// `line` must be 0 to 2, since it indexes lines_ directly.
void twStatusLines::Write(int line, const char* format, ...)
{
  va_list args;
  va_start(args, format);
  // The size counts the terminator, so a longer text is cut to 1023 bytes and still ends properly.
  std::vsnprintf(lines_[line], kLineBytes, format, args);
  va_end(args);
}

// Hands out the buffer itself, not a copy: a later Apply can change the text behind the pointer. A
// cleared line gives an empty string, not null.
const char* twStatusLines::Text(int line) const
{
  return lines_[(line == 1 || line == 2) ? line : 0];
}

void twStatusLines::Apply(const twMsg& msg)
{
  switch (msg.msgClass) {
    case 0:
      ApplyStatus(msg);
      break;
    case 1:
      // Code 0 resets all three lines, the error line included.
      if (msg.code == 0) {
        Clear(0), Clear(1), Clear(2);
      } else if (msg.code == 88) {
        Write(1, "Alignment failed. Tolence %f, points %d", msg.GetFloat(0), msg.GetInt(1));
      } else if (msg.code == 89) {
        Write(1, "Global alignment failed %d", msg.GetInt(1));
      }
      break;
    case 2:
      ApplyError(msg);
      break;
    default:
      break;
  }
}

void twStatusLines::ApplyStatus(const twMsg& m)
{
  // The accessor must match the conversion at each position: f for %f, which takes a double, and w
  // for %d.
  auto f = [&m](int i) { return static_cast<double>(m.GetFloat(i)); };
  auto w = [&m](int i) { return m.GetInt(i); };
  switch (m.code) {
    // The 4 in %4f is a minimum width, not a precision: 1.5 prints as 1.500000.
    case 15: Write(0, "X=%4f Y=%4f Z=%4f", f(0), f(1), f(2)); break;
    case 16: Write(0, "X=%4f Y=%4f Z=%4f U=%4f V=%4f", f(0), f(1), f(2), f(3), f(4)); break;
    case 26: Write(0, "X=%4f Y=%4f Z=%4f Disp=%f", f(0), f(1), f(2), f(3)); break;
    case 27: Write(0, "Distance=%f X=%f Y=%f Z=%f", f(0), f(1), f(2), f(3)); break;
    case 28: Write(0, "Section = %f, Point-Point = %f", f(0), f(1)); break;
    case 32: Write(1, "Select Face=%d", w(0)); break;
    case 33: Write(1, "Cloud=%d BBox(%.4fx%.4fx%.4f)", w(0), f(1), f(2), f(3)); break;
    case 34: Write(1, "Mesh=%d Face=%d, Vert=%d", w(0), w(1), w(2)); break;
    case 37: Write(1, "Hole=%d, Selected=%d", w(0), w(1)); break;
    case 38: Write(1, "CNN %d Num Curves %d", w(0), w(1)); break;
    case 39: Write(1, "Curve %d %d intersection", w(0), w(1)); break;
    case 40:
      if (w(0) >= 0)
        Write(1, "Curve %d Length %f", w(0), f(1));
      break;
    case 78:
      // Argument 7 only picks the wording: negative says "converged". The figures printed are the
      // same seven either way.
      if (w(7) < 0)
        Write(1, "Mesh %d converged, RMSE=%f, Mean=%f, Min=%f, Max=%f, STD=%f on %d pairs", w(0), f(1), f(2),
              f(3), f(4), f(5), w(6));
      else
        Write(1, "Mesh %d, RMSE=%f, Mean=%f, Min=%f, Max=%f, STD=%f on %d pairs", w(0), f(1), f(2), f(3), f(4),
              f(5), w(6));
      break;
    case 87:
      if (w(0) == 0)
        Write(0, "Global converged to %f", f(1));
      else if (w(0) >= 1 && w(0) <= 3)
        Write(1, "Global converged to RMSE %f", f(1));
      break;
    case 91: Write(0, "Volume(%d x %d x %d), approximate %d faces", w(0), w(1), w(2), w(3)); break;
    case 124:
      if (w(0) == 0)
        Write(1, "Process scan line %d of %d", w(1), w(2));
      else
        Write(1, "Process frame %d, scan line %d of %d", w(3), w(1), w(2));
      break;
    case 127: Write(1, "Znv Scan finished successfully"); break;
    case 131:
      Clear(0);
      // Starts at the first unit that is not zero and carries nothing over: 0, 2, 5 gives "2 Min 5
      // Sec", while 0, 0, 90 gives "90 seconds".
      if (w(0) != 0)
        Write(1, "Estimated Time %d Hr %d Min %d Sec", w(0), w(1), w(2));
      else if (w(1) != 0)
        Write(1, "Estimated Time %d Min %d Sec", w(1), w(2));
      else
        Write(1, "Estimated Time %d seconds", w(2));
      break;
    default:
      break;
  }
}

void twStatusLines::ApplyError(const twMsg& m)
{
  switch (m.code) {
    case 56:
      // 5400 is the one number that clears the error line instead of filling it.
      if (m.GetInt(0) == 5400)
        Clear(2);
      else if (const char* text = DriverErrorText(m.GetInt(0)))
        Write(2, "%s", text);
      break;
    case 119: Write(2, "Ostrel Znv Driver Not Found"); break;
    case 120: Write(2, "Ostrel Znv Initialization Failed"); break;
    case 121: Write(2, "Ostrel Znv Scanner Not Found"); break;
    default: break;
  }
}
