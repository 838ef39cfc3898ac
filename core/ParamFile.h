#pragma once
// The parameter file param.ini in the start directory and its working copy
// param_copy.ini: nine lines of single-byte text, each ended by CR LF.
//
//   1  the catalogue name, enciphered (an empty line reads as "Vesk")
//   2  ConnMode          6  CityOutCode
//   3  PunktCode         7  StorageOutCode
//   4  RoleCode          8  CityInCode
//   5  UserCode          9  StorageInCode
//
// Lines 2 to 9 are decimal integers; an empty or missing line reads as 0.
// The working copy exists from the login until exit.

#include "Cipher.h"
#include "OperatorContext.h"

#include <QString>

namespace vesk {

class ParameterFile {
public:
    ParameterFile(QString startDir, TextCipher cipher);

    QString path() const;            // param.ini
    QString workingCopyPath() const; // param_copy.ini

    // Copies param.ini over the working copy (a failed copy is not reported:
    // an older copy is then read) and reads the copy into the context. A
    // missing file or a line that is not a decimal integer throws vesk::Error
    // and leaves the context as it was.
    void read(TOperatorContext& context) const;

    // Writes the working copy, then replaces param.ini with the same text by
    // renaming a finished file over it, so param.ini is always whole: the old
    // one or the new one.
    void write(const TOperatorContext& context) const;

    // At exit, after the last write.
    void removeWorkingCopy() const;

private:
    QString startDir_;
    TextCipher cipher_;
};

} // namespace vesk
