/*
 * Turns either kind of tag failure into its log line: a fixed text for a TagError, the path and
 * the system's message for a TagFileError.
 */
#include "VelumoraCore/Recording/TagError.h"

#include "VelumoraCore/Overloaded.h"

namespace TagFailures {

QString describe(const TagFailure &failure)
{
    return std::visit(Overloaded{
                          [](TagError error) {
                              switch (error) {
                              case TagError::notMP4:
                                  return QStringLiteral("not a usable MPEG-4 file");
                              case TagError::notFLAC:
                                  return QStringLiteral("not a usable FLAC file");
                              // Leaves the switch for the return below it, so every path gives a
                              // text. Without a default label, compilers can warn about an
                              // enumerator not handled here.
                              case TagError::tooLarge:
                                  break;
                              }
                              return QStringLiteral("too large to tag");
                          },
                          [](const TagFileError &error) { return error.path + QStringLiteral(": ") + error.message; },
                      },
                      failure);
}

} // namespace TagFailures
