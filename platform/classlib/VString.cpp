/*
 * Wraps a std::string with archive, case and comparison helpers. Case work is handed to numora
 * functions and archiving to the archiver's string calls.
 */
#include "platform/classlib/VString.h"

#include "platform/classlib/VArchiver.h"
#include "platform/system/PathText.h"

const VClass VString::classInfo("VString", vclassFactory<VString>(), sizeof(VString), {&VObject::classInfo});

bool VString::readFrom(VArchiver& archive) { return archive.getString(text_); }

bool VString::storeOn(VArchiver& archive) const { return archive.putString(text_); }

void VString::toLower() { numora::lowerInPlace(text_); }

int VString::compare(std::string_view other) const {
    int c = std::string_view(text_).compare(other);
    // Folds string_view's sign-only result to exactly -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool VString::equalsCaseBlind(std::string_view other) const { return numora::equalsCaseBlind(text_, other); }
