// Which of the files a pick offers are the four databases, and from which
// folder: the command-line program's rules (exact names first, else ASCII
// letter case ignored; the folder itself, else its one subfolder up to two
// levels down that holds databases), over what a browser gives.

// The program's file names, in the order it reads them.
export const DATABASE_NAMES = ["TavikWay.PDB", "TavikPay.PDB", "TavikCat.PDB", "TavikDB.PDB"];

export const TRIP_DATABASE = "TavikDB.PDB";

// How far below a picked folder the page looks for the databases.
export const SUBFOLDER_DEPTH = 2;

// Names match ignoring the case of ASCII letters only, as the handheld's
// backup tools may change it; no other character is folded.
export function asciiLowerCase(text) {
  return text.replace(/[A-Z]/g, (c) => String.fromCharCode(c.charCodeAt(0) + 32));
}

const WANTED_NAMES = new Set(DATABASE_NAMES.map(asciiLowerCase));

export function isDatabaseName(name) {
  return WANTED_NAMES.has(asciiLowerCase(name));
}

export function joinPath(folder, name) {
  return folder === "" ? name : `${folder}/${name}`;
}

// A candidate is one file a pick offered: its name, the folder it lies in
// (relative to what was picked, "" for the picked folder itself or a picked
// file) and how many levels down that is, its path as shown (from the
// picked folder's own name on, or the file's name alone when the browser
// gave no folder), its size and time when picked, and how to get its bytes
// at Convert time.
export function candidate(name, folder, depth, root, file, open) {
  return { name, folder, depth, shown: joinPath(root, joinPath(folder, name)), hasFolder: root !== "" || folder !== "",
           size: file.size, modified: file.lastModified, open };
}

export function candidateFromFile(file, folder, depth, root) {
  return candidate(file.name, folder, depth, root, file, async () => file);
}

// The candidates the program would look at in one picked folder. Those
// directly in it count when any of them is a database; otherwise those of
// the one subfolder, up to SUBFOLDER_DEPTH levels down, that holds
// databases. Returns the candidates and the subfolder used, or the
// subfolders found when more than one holds databases.
export function candidatesInUse(candidates) {
  const top = candidates.filter((candidate) => candidate.depth === 0);
  if (top.some((candidate) => isDatabaseName(candidate.name))) {
    return { candidates: top, subfolder: null, subfolders: [] };
  }
  const folders = [...new Set(candidates
    .filter((candidate) => candidate.depth > 0 && isDatabaseName(candidate.name))
    .map((candidate) => candidate.folder))].sort();
  if (folders.length !== 1) return { candidates: [], subfolder: null, subfolders: folders };
  return { candidates: candidates.filter((candidate) => candidate.folder === folders[0]),
           subfolder: folders[0], subfolders: folders };
}

// The place one pick takes its databases from. A pick is one or more
// sources: a picked folder, the files picked, or each folder of a drop and
// the loose files dropped with them. Each source holds databases in one
// place, or in none, or in several subfolders. When exactly one place holds
// databases it is used; with several, none is, and all are named. Returns
// the candidates used, the place's name when the screen must say it (a
// subfolder, or one source of several), the places when there are several,
// and whether they are subfolders of one folder.
export function choosePlace(sources) {
  const places = [];
  for (const source of sources) {
    const use = candidatesInUse(source.candidates);
    // Loose files are named by the databases among them.
    const sourceName = source.root !== "" ? source.root
      : source.candidates.filter((candidate) => isDatabaseName(candidate.name)).map((candidate) => candidate.name).join(" + ");
    if (use.subfolders.length > 1) {
      for (const folder of use.subfolders) places.push({ name: joinPath(source.root, folder), candidates: null });
    } else if (use.candidates.some((candidate) => isDatabaseName(candidate.name))) {
      places.push({ name: use.subfolder === null ? sourceName : joinPath(source.root, use.subfolder),
                    subfolder: use.subfolder !== null, candidates: use.candidates });
    }
  }
  const subfolders = sources.length === 1;
  if (places.length === 1 && places[0].candidates !== null) {
    const [place] = places;
    const named = place.subfolder || sources.length > 1;
    return { candidates: place.candidates, name: named ? place.name : null,
             inSubfolder: place.subfolder, places: [], subfolders, folderPicked: sources.some((s) => s.root !== "") };
  }
  // Places of the same name (two dropped folders both called Backup) are
  // told apart by their order in the drop.
  const names = places.map((place) => place.name);
  const shown = names.map((name, i) => (names.indexOf(name) !== names.lastIndexOf(name) ? `${name} [${i + 1}]` : name));
  return { candidates: [], name: null, inSubfolder: false, places: shown, subfolders,
           folderPicked: sources.some((s) => s.root !== "") };
}

// Per database: a file of the exact name wins, as in the command-line
// program; else every file whose name differs from it only in letter case.
// Two files of the exact name (two files picked from different folders)
// are both returned.
export function matchDatabases(candidates) {
  const matches = new Map();
  for (const name of DATABASE_NAMES) {
    const exact = candidates.filter((candidate) => candidate.name === name);
    const wanted = asciiLowerCase(name);
    matches.set(name, exact.length === 1 ? exact
                                         : candidates.filter((candidate) => asciiLowerCase(candidate.name) === wanted));
  }
  return matches;
}

// Chromium gives the second of two dropped files or folders of one name
// the name "NAME (1).EXT". Among things dropped together, such a name is
// taken back to NAME.EXT when something of that name (in any letter case)
// was dropped with it and `counts(NAME.EXT)`, so that the clash is shown
// instead of one of them being used silently. Returns the names so mended.
const COPY_NAME = /^(.*) \(\d+\)(\.[^.]*)?$/;

export function withCopiesNamed(names, counts) {
  const given = new Set(names.map(asciiLowerCase));
  return names.map((name) => {
    const match = COPY_NAME.exec(name);
    if (match === null) return name;
    const original = match[1] + (match[2] ?? "");
    return counts(original) && given.has(asciiLowerCase(original)) ? original : name;
  });
}

// The folder picker lists the whole tree under the chosen folder, each file
// with a path that starts with the chosen folder's name. Only databases
// matter (see candidatesInUse).
export function candidatesFromFolderInput(fileList) {
  const candidates = [];
  let root = "";
  for (const file of fileList) {
    const parts = (file.webkitRelativePath || file.name).split("/");
    root = parts.length > 1 ? parts[0] : "";
    const depth = parts.length - 2;
    if (depth > SUBFOLDER_DEPTH || !isDatabaseName(file.name)) continue;
    candidates.push(candidateFromFile(file, parts.slice(1, -1).join("/"), Math.max(depth, 0), root));
  }
  return { root, candidates };
}
