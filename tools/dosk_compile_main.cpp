// dosk-compile: builds dosk.dic from the JUMAN dictionary in MeCab's layout.
//   dosk-compile [--juman DIR] [--no-ranges] [--kanji-range] [--corrections FILE] OUTPUT
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ProgramHelp.h"
#include "tools/JumanDictionaryCompiler.h"

namespace {

// Shown by --help through printedHelp, and appended after every command-line error message.
constexpr const char* USAGE =
    "usage: dosk-compile [--juman DIR] [--no-ranges] [--kanji-range] [--corrections FILE] OUTPUT\n"
    "  --juman        the JUMAN dictionary's CSV folder (default: mecab-jumandic-utf8's)\n"
    "  --no-ranges    leave out the character-range words\n"
    "  --kanji-range  add the range word of the kanji\n"
    "  --corrections  the corrections file (data/dosk_corrections.txt)\n"
    "  OUTPUT         the morphological dictionary to write (dosk.dic)\n";

}  // namespace

// Exit status is 0 when the dictionary is written, 2 for a bad command line, 1 when compilation
// fails.
int main(int argc, char** argv)
{
    if (quibo::platform::printedHelp(argc, argv, USAGE))
        return 0;
    // Each option left unset keeps its default from JumanCompileOptions.
    quibo::JumanCompileOptions options;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        // An option that takes a value but ends argv fails the i + 1 < argc test and falls to the
        // error branch below, so a lone "--juman" reports "unknown option or one without its
        // value".
        if (std::strcmp(argv[i], "--juman") == 0 && i + 1 < argc)
            options.sourceDir = argv[++i];
        else if (std::strcmp(argv[i], "--no-ranges") == 0)
            options.characterRanges = false;
        else if (std::strcmp(argv[i], "--corrections") == 0 && i + 1 < argc)
            options.correctionsPath = argv[++i];
        else if (std::strcmp(argv[i], "--kanji-range") == 0)
            options.kanjiRange = true;
        else if (argv[i][0] == '-' || !output.empty()) {
            // An argument that starts with '-' but matches no option, or a second plain argument,
            // stops parsing; with "a.dic b.dic" it stops at b.dic with "one output only:".
            std::fprintf(stderr, "dosk-compile: %s %s\n%s",
                         argv[i][0] == '-' ? "unknown option or one without its value:" : "one output only:",
                         argv[i], USAGE);
            return 2;
        } else
            output = argv[i];
    }
    // Checked after the loop because options may come after the output path.
    if (output.empty()) {
        std::fprintf(stderr, "dosk-compile: no output file given\n%s", USAGE);
        return 2;
    }
    quibo::JumanCompileReport report;
    // On failure only the report's error text is printed, not its counts.
    if (!quibo::compileJumanDictionary(options, output, report)) {
        std::fprintf(stderr, "dosk-compile: %s\n", report.error.c_str());
        return 1;
    }
    // The counts under report.write are printed beside the compiler's own counts; unmatchedNames
    // is printed as its size.
    std::printf("dosk-compile: %d rows, %d words written; dropped: %d not convertible, %d without "
                "round trip, %d over length, %d for reading characters, %d one-letter signs left to "
                "the Latin letters' range; %d rows added by the corrections; %d rows through the form fallback table; %zu class names "
                "unmatched\n",
                report.rows, report.write.written, report.droppedConversion, report.write.droppedText,
                report.write.droppedLength, report.write.droppedReadingChars, report.latinLetterSymbols, report.correctionRows,
                report.fallbackRows, report.unmatchedNames.size());
    return 0;
}
