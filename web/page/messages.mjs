// The program's messages, as the page reads them: their English from the
// messages' table (web/message_texts.mjs, generated), and for a database
// the program refused, the words for its line in the list and what to do
// next.

import { MESSAGES } from "../message_texts.mjs";
import { DATABASE_NAMES } from "./databases.mjs";

// The table keeps a message's line end where the program writes one.
const line = (text) => text.replace(/\r\n$/, "");

const NOT_THIS_DATABASE = (name) => ({
  ja: `${name} がこのアプリのデータベースではないか、壊れているようです。バックアップフォルダーの ${name} を選んだか確かめて、選び直してください。`,
  en: `${name} seems not to be a database of this application, or to be damaged. Check that it is the ${name} of the backup folder, and choose it again.`,
});

// The messages that are a database's name and then one of these.
const DATABASE_MESSAGES = [
  { text: MESSAGES.cannotOpenSuffix },
  { text: MESSAGES.unreadableSuffix, refusal: { ja: "読み込めません（途中で切れているか、壊れています）", en: "cannot be read: cut short or damaged" },
    next: NOT_THIS_DATABASE },
  { text: MESSAGES.tooManyRecordsSuffix, refusal: { ja: "レコードが多すぎます", en: "holds too many records" },
    next: NOT_THIS_DATABASE },
  { text: MESSAGES.textTooLongSuffix, refusal: { ja: "長すぎる文字列があります", en: "holds a text that is too long" } },
];
const WHOLE_MESSAGES = [MESSAGES.success, MESSAGES.cannotCreate, MESSAGES.cannotWrite,
                        MESSAGES.workbookCannotCreate, MESSAGES.workbookCannotWrite];

// What the program's `message` (its line end taken off) says: its English,
// and the database it refuses with the words for the list and the next
// step, if any.
export function readMessage(message) {
  const nothing = { english: "", refused: null, refusal: null, next: null };
  const whole = WHOLE_MESSAGES.find((known) => line(known.ja) === message);
  if (whole !== undefined) return { ...nothing, english: line(whole.en) };
  for (const known of DATABASE_MESSAGES) {
    const suffix = line(known.text.ja);
    if (message.length <= suffix.length || !message.endsWith(suffix)) continue;
    const name = message.slice(0, -suffix.length);
    const refused = known.refusal !== undefined && DATABASE_NAMES.includes(name);
    return {
      english: name + line(known.text.en),
      refused: refused ? name : null,
      refusal: refused ? known.refusal : null,
      next: refused && known.next !== undefined ? known.next(name) : null,
    };
  }
  return nothing;
}
