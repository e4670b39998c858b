#include "csvexport/output_formats.h"

#include "csvexport/csv_trips.h"
#include "messages/message_texts.h"
#include "platform/console.h"
#include "text/ascii_case.h"
#ifdef TAVIK2CSV_WORKBOOK
#include "csvexport/workbook_trips.h"
#endif

namespace {

template <std::size_t size>
constexpr MessageText text(const char (&bytes)[size]) {
  return {bytes, size - 1};
}

// In the order --help lists them: the workbook, where the build has it,
// first, as the one that opens right in every spreadsheet.
constexpr OutputFormatEntry kFormats[] = {
#ifdef TAVIK2CSV_WORKBOOK
    {OutputFormat::xlsx, "xlsx", nullptr, "Tavik.xlsx", text(kUsageFormatXlsx),
     text(kWorkbookCannotCreate), text(kWorkbookCannotWrite), &kWorkbookTripWriter},
#endif
    {OutputFormat::sjis, "sjis", nullptr, "Tavik.csv", text(kUsageFormatSjis), text(kCannotCreate),
     text(kCannotWrite), &kSjisTripWriter},
    {OutputFormat::utf8, "utf8", "utf-8", "Tavik.csv", text(kUsageFormatUtf8), text(kCannotCreate),
     text(kCannotWrite), &kUtf8TripWriter},
};

#ifdef TAVIK2CSV_WORKBOOK
constexpr MessageText kUnknown = text(kUnknownFormatWithWorkbook);
#else
constexpr MessageText kUnknown = text(kUnknownFormat);
#endif

constexpr std::size_t stringLength(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

// Checked when compiled: --help is shown whole, and each format's names
// and messages fit what the rest of the program keeps room for.
constexpr bool fits() {
  std::size_t usage = sizeof kUsage - 1 + sizeof kUsageEnd - 1;
  for (const OutputFormatEntry& entry : kFormats) {
    usage += entry.usage.length;
    if (entry.cannotCreate.length > kFormatMessageCapacity ||
        entry.cannotWrite.length > kFormatMessageCapacity ||
        stringLength(entry.defaultFile) >= kDefaultFileCapacity) {
      return false;
    }
  }
  return usage <= kConsoleMessageCapacity;
}
static_assert(fits(), "a format's texts must fit the room kept for them");

}  // namespace

OutputFormatList outputFormats() { return {kFormats, sizeof kFormats / sizeof kFormats[0]}; }

MessageText unknownFormatText() { return kUnknown; }

const OutputFormatEntry& outputFormat(OutputFormat format) {
  for (const OutputFormatEntry& entry : kFormats) {
    if (entry.format == format) return entry;
  }
  // The command line gives no format the build lacks.
  return kFormats[0];
}

const OutputFormatEntry* formatNamed(const NativeChar* word) {
  const std::size_t length = nativeLength(word);
  for (const OutputFormatEntry& entry : kFormats) {
    if (equalsIgnoringAsciiCase(word, length, entry.name) ||
        (entry.otherName != nullptr && equalsIgnoringAsciiCase(word, length, entry.otherName))) {
      return &entry;
    }
  }
  return nullptr;
}
