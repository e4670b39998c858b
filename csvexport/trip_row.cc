#include "csvexport/trip_row.h"

#include <cstring>

#include "messages/message_texts.h"
#include "text/cp932.h"

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
static_assert(sizeof kByteOrderMark - 1 + fieldCapacity(sizeof kCsvHeader - 1) <= kCsvLineCapacity,
              "the header must fit one line of the output");
constexpr char kNoMatchText[] = "-----";

char* writeBytes(char* out, const char* bytes, std::size_t length) {
  std::memcpy(out, bytes, length);
  return out + length;
}

char* writeName(char* out, const NameColumn& column, std::int32_t key) {
  const int slot = lookupSlot(*column.list, key);
  if (slot < 0) return writeBytes(out, kNoMatchText, sizeof kNoMatchText - 1);
  return writeBytes(out, column.prepared.bytes + column.prepared.starts[slot],
                    column.prepared.lengths[slot]);
}

bool withinCapacities(const TripRecord& record) {
  return record.date.length < kDateCapacity && record.departure.length < kTripTextCapacity &&
         record.arrival.length < kTripTextCapacity && record.remarks.length < kTripTextCapacity;
}

// A row in one format, known when compiled, so that no piece asks again.
template <OutputFormat format>
char* writeRow(char* out, const TripRecord& record, const ReferenceLists& lists) {
  auto separator = [](char* at) {
    *at++ = ',';
    if constexpr (format == OutputFormat::sjis) *at++ = ' ';
    return at;
  };
  auto text = [](char* at, const TextView& field) {
    if constexpr (format == OutputFormat::sjis) {
      return writeSjisField(at, field.bytes, field.length);
    } else {
      return writeUtf8Field(at, field.bytes, field.length);
    }
  };
  out = writeName(out, lists.categories, record.categoryKey);
  *out++ = ',';
  out = writeName(out, lists.means, record.meansKey);
  out = text(separator(out), record.date);
  out = text(separator(out), record.departure);
  out = text(separator(out), record.arrival);
  out = writeDecimal(separator(out), record.cost);
  out = writeName(separator(out), lists.payments, record.paymentKey);
  out = writeDecimal(separator(out), record.duration);
  out = text(separator(out), record.remarks);
  out = writeDecimal(separator(out), record.roundTrip);
  out = writeDecimal(separator(out), record.settled);
  *out++ = '\r';
  *out++ = '\n';
  return out;
}

}  // namespace

void prepareNames(NameColumn* column, OutputFormat format) {
  char* out = column->prepared.bytes;
  for (int slot = 0; slot < kLookupSlots && column->list->keys[slot] != 0; ++slot) {
    const char* name = column->list->names[slot];
    const void* zero = std::memchr(name, 0, kNameCapacity);
    const std::size_t length =
        zero == nullptr ? 0 : static_cast<std::size_t>(static_cast<const char*>(zero) - name);
    char* const start = out;
    out = writeField(start, name, length, format);
    column->prepared.starts[slot] = static_cast<std::uint32_t>(start - column->prepared.bytes);
    column->prepared.lengths[slot] = static_cast<std::uint16_t>(out - start);
  }
}

void appendCsvHeader(CsvOutput* output) {
  char* out = beginCsvLine(output);
  if (output->format == OutputFormat::sjis) {
    out = writeBytes(out, kCsvHeader, sizeof kCsvHeader - 1);
  } else {
    out = writeBytes(out, kByteOrderMark, sizeof kByteOrderMark - 1);
    out +=
        decodeCp932(reinterpret_cast<const unsigned char*>(kCsvHeader), sizeof kCsvHeader - 1, out);
  }
  endCsvLine(output, out);
}

bool appendTripRow(CsvOutput* output, const TripRecord& record, const ReferenceLists& lists) {
  // kRowCapacity is counted from the texts' capacities.
  if (!withinCapacities(record)) return false;
  char* const start = beginCsvLine(output);
  endCsvLine(output, output->format == OutputFormat::sjis
                         ? writeRow<OutputFormat::sjis>(start, record, lists)
                         : writeRow<OutputFormat::utf8>(start, record, lists));
  return true;
}
