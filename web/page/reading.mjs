// Reading a database from a browser's file: whole when small, else only as
// far as the program will look.

// A file up to this size is read whole at once; a larger one is read in two
// steps, the record list first (see neededLength).
export const WHOLE_READ_SIZE = 1024 * 1024;

// `layout` is how the program reads a database (the program tells, see
// web/web_conversion.cc): where its record list starts (`listStart`, the
// record count in the two bytes before), the length of one entry
// (`entrySize`, a 4-byte big-endian offset first), and the most bytes it
// reads of one record (`readBound`).

// How many bytes from the start of a database the program can look at:
// the record list, and from each record's offset up to the read bound,
// for the records up to the first that lies outside the file (the program
// stops there). A prefix of that length gives the program the same result
// as the whole file: every record it reads lies inside the prefix, and
// every offset outside the file is outside the prefix too.
export function neededLength(head, fileSize, recordLimit, layout) {
  const { listStart, entrySize, readBound } = layout;
  if (head.length < listStart) return head.length;
  const count = head[listStart - 2] * 256 + head[listStart - 1];
  if (count > recordLimit) return listStart;
  const listEnd = listStart + count * entrySize;
  if (listEnd > fileSize) return fileSize;
  let needed = listEnd;
  const view = new DataView(head.buffer, head.byteOffset, head.byteLength);
  for (let i = 0; i < count; ++i) {
    const offset = view.getInt32(listStart + i * entrySize);
    if (offset < 0 || offset >= fileSize) break;
    needed = Math.max(needed, Math.min(offset + readBound, fileSize));
  }
  return needed;
}

// The bytes of a database the program needs (see neededLength). A large
// file that is no database, or has too many records, is refused after
// reading its first few kilobytes. `recordLimit` is the most records the
// program accepts in this database.
export async function readDatabase(file, recordLimit, layout) {
  if (file.size <= WHOLE_READ_SIZE) return new Uint8Array(await file.arrayBuffer());
  const headLength = layout.listStart + recordLimit * layout.entrySize;
  const head = new Uint8Array(await file.slice(0, headLength).arrayBuffer());
  const needed = neededLength(head, file.size, recordLimit, layout);
  if (needed <= head.length) return head.subarray(0, needed);
  return new Uint8Array(await file.slice(0, needed).arrayBuffer());
}
