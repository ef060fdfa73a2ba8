// ArtList: the rows of art-names.txt (kind, name, the rest of the line) and the art checks that the
// content tests run on it: listed files present in a Data folder, art names written in the sources
// listed, texture files of power-of-two sides.
#pragma once

#include <string>
#include <vector>

class ArtList {
public:
    struct Row {
        std::string kind;  // texture, model, clip or absent
        std::string name;
        std::string rest;  // what the kind needs (a model's nodes, an exception's reason)
        int line = 0;
    };

    // False, with the reason, when the file cannot be read or a line has no known kind and name.
    bool Read(const std::string& path, std::string& error);
    const std::vector<Row>& Rows() const { return rows; }

    // The file a row stands for below the Data folder ("Textures/<name>.otx", "Models/<name>.o3d",
    // "Models/<name>.oan"); empty for an absent name.
    static std::string FileOf(const Row& row);
    // One message per row whose file the platform does not find in the Data folder (ignoring case
    // where a component is spelled otherwise), naming the file.
    std::vector<std::string> MissingFiles(const std::string& dataFolder) const;
    // True when the text is a listed name, or the written stem of composed names: it ends in "_",
    // "0" or "/" and starts a listed name. Both ignore ASCII case.
    bool Covers(const std::string& text) const;
    // One message per string literal of the C++ files below the source folder that starts with an
    // art folder (gui/, Particles/, Props/, Bugs/, items/, Flowers/, World/, any case) and that the
    // list does not cover: "<file>:<line>: "<literal>" is not in art-names.txt". Comments are skipped.
    std::vector<std::string> UnlistedLiterals(const std::string& sourceFolder) const;

    // The string literals of C++ text with their line numbers, escapes left as written; comments and
    // preprocessor lines (include paths) hold none.
    static std::vector<std::pair<int, std::string>> StringLiterals(const std::string& text);
    // One message per .otx file below the folder whose width or height is no power of two.
    static std::vector<std::string> NonPowerOfTwoTextures(const std::string& texturesFolder);

private:
    std::vector<Row> rows;
};
