#pragma once

// Qt Quick reports a text input's whole text as its accessible value and through its text
// interface even in password mode, so a screen reader, or anything else that walks the
// accessibility tree, would read a secret straight out of a masked field. Once installed, every
// text input that hides what it shows (any echo mode but Normal) says it edits a password and
// reports neither a value nor its text. Qt Quick also blanks the accessible name of a password
// field; a masked input that carries its label in an `accessibleLabel` property is named by it. Installed by the theme, which every component uses, so no
// masked field is ever drawn before it.

namespace corvane::ui {

void installMaskedTextAccessibility();

} // namespace corvane::ui
