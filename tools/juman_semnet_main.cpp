// juman-semnet [OPTIONS] OUT CSV...: writes the semantic network's readable
// source from the JUMAN dictionary's CSV files.
//   --synonyms FILE            also relate the words of Sudachi's synonym
//                              groups (sudachi-synonyms-dictionary.json)
//   --only-expanded-to HOW     words only expanded to: one-sided (default),
//                              both-sides, left-out
//   --unknown-words HOW        headwords the dictionary lacks: paired (default:
//                              those that pair with a word of the dictionary
//                              in their group), all, left-out
//   --leave-out-field FIELD    leave out words tagged with FIELD (repeatable)
#include "platform/ProgramHelp.h"
#include "tools/EucText.h"
#include "tools/JumanNetworkSource.h"
#include "tools/SudachiSynonyms.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr const char* USAGE =
    "usage: juman-semnet [--synonyms FILE] [--only-expanded-to one-sided|both-sides|left-out]\n"
    "                    [--unknown-words paired|all|left-out] [--leave-out-field FIELD]... OUT CSV...\n"
    "  writes to OUT the semantic network's readable source from the JUMAN dictionary's CSV files\n"
    "  --synonyms FILE          also relate the words of Sudachi's synonym groups\n"
    "  --only-expanded-to HOW   words only expanded to (default one-sided)\n"
    "  --unknown-words HOW      headwords the dictionary lacks (default paired)\n"
    "  --leave-out-field FIELD  leave out words tagged with FIELD\n";

// Prints the reason and the usage text to standard error and returns 2, so each caller ends main
// with "return usage(...)" and gets the command-line error status.
int usage(const std::string& why)
{
    std::fprintf(stderr, "juman-semnet: %s\n%s", why.c_str(), USAGE);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (quibo::platform::printedHelp(argc, argv, USAGE))
        return 0;
    using quibo::tools::SynonymChoices;
    std::string synonymsPath;
    SynonymChoices choices;
    int at = 1;
    // Options are read only up to the first argument that does not start with "--", and each takes
    // the next argument as its value; after the loop, at indexes the output path.
    for (; at < argc && std::strncmp(argv[at], "--", 2) == 0; ++at) {
        const std::string option = argv[at];
        // A trailing option with nothing after it is refused here, so the value read below never
        // goes past the end of argv.
        if (at + 1 >= argc) return usage(option + " needs a value");
        const std::string value = argv[++at];
        if (option == "--synonyms") {
            synonymsPath = value;
        } else if (option == "--only-expanded-to") {
            if (value == "one-sided") choices.onlyExpandedTo = SynonymChoices::Listed::OneSided;
            else if (value == "both-sides") choices.onlyExpandedTo = SynonymChoices::Listed::BothSides;
            else if (value == "left-out") choices.onlyExpandedTo = SynonymChoices::Listed::LeftOut;
            else return usage("unknown --only-expanded-to " + value);
        } else if (option == "--unknown-words") {
            if (value == "paired") choices.unknownWords = SynonymChoices::Unknown::Paired;
            else if (value == "all") choices.unknownWords = SynonymChoices::Unknown::All;
            else if (value == "left-out") choices.unknownWords = SynonymChoices::Unknown::LeftOut;
            else return usage("unknown --unknown-words " + value);
        } else if (option == "--leave-out-field") {
            std::string field;
            // Field names are stored in EUC-JP, the encoding of SynonymWord::fields, so that they
            // compare with the groups' tags; a value that does not convert is a command-line
            // error.
            if (!quibo::tools::toEucJp(value, field)) return usage("the field " + value + " is no EUC-JP text");
            choices.fieldsLeftOut.insert(field);
        } else {
            return usage("unknown option " + option);
        }
    }
    // At least OUT and one CSV must follow the options; "juman-semnet out.txt" leaves argc - at ==
    // 1 and reports that no CSV file was given.
    if (argc - at < 2) return usage(argc - at < 1 ? "no output file given" : "no CSV file given");
    const char* outPath = argv[at];
    quibo::tools::JumanNetworkSource source;
    // All the CSV files feed one source in command-line order; a single unreadable file ends the
    // run with status 1 before OUT is opened.
    for (int i = at + 1; i < argc; ++i) {
        std::ifstream csv(argv[i], std::ios::binary);
        if (!csv) {
            std::fprintf(stderr, "juman-semnet: cannot read %s\n", argv[i]);
            return 1;
        }
        source.addCsv(csv);
    }
    // The groups are added only after every CSV, so by then all of the dictionary's words are in
    // the source when the choices about headwords the dictionary lacks are applied.
    if (!synonymsPath.empty()) {
        std::ifstream json(synonymsPath, std::ios::binary);
        std::vector<quibo::tools::SynonymGroup> groups;
        quibo::tools::SynonymReadReport read;
        if (!json) {
            std::fprintf(stderr, "juman-semnet: cannot read %s\n", synonymsPath.c_str());
            return 1;
        }
        // A refused file, one that is not JSON or not an array of groups, ends the run; items
        // skipped inside groups only appear in the count printed next.
        if (!quibo::tools::readSudachiSynonyms(json, groups, read)) {
            std::fprintf(stderr, "juman-semnet: %s: %s\n", synonymsPath.c_str(), read.error.c_str());
            return 1;
        }
        std::printf("juman-semnet: %zu synonym groups, %zu words (skipped %zu unusable)\n", read.groups, read.words,
                    read.skippedWords);
        source.addSynonymGroups(groups, choices);
    }
    // OUT is opened only after all inputs have been read, so a failed input leaves an existing OUT
    // untouched; a successful run truncates and overwrites it.
    std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
    source.write(out);
    // Closing flushes the buffered text first, so the check below catches a failed open, a failed
    // write and a failed flush alike.
    out.close();
    if (!out) {
        std::fprintf(stderr, "juman-semnet: cannot write %s\n", outPath);
        return 1;
    }
    // These counts are printed only after OUT was written without error.
    const auto& r = source.report();
    std::printf("juman-semnet: %zu lines (%zu with a representative form), %zu senses, %zu further "
                "written words, %zu relations, %zu related words, %zu links; skipped %zu unusable "
                "names, %zu unknown references, %zu unknown fields, %zu entries beyond the limits\n",
                r.lines, r.senseLines, r.senses, r.words, r.relations, r.relatedWords, r.links,
                r.skippedNames, r.unknownReferences, r.unknownFields, r.droppedEntries);
    // The synonym summary is printed only when synonymGroups is nonzero.
    if (r.synonymGroups)
        std::printf("juman-semnet: synonym groups: %zu, %zu name pairs; %zu words the dictionary lacks added, %zu left out "
                    "(not in the dictionary), %zu left out (never expanded or of a field left out)\n",
                    r.synonymGroups, r.synonymPairs, r.synonymWordsAdded, r.synonymWordsUnknown,
                    r.synonymWordsLeftOut);
    return 0;
}
