#pragma once

// The two property lists the helper executable carries in its own read-only sections (the
// platform's installer reads them; the tool never does): its information property list, whose
// SMAuthorizedClients entry is the code-signing requirement of the app that may install and call
// it, and its launchd job description, with the same keys and values as the install plan's
// preview. Built here as the writer's values so tests can pin the tool's embedded bytes to the
// writer's output.

#include "CorvaneCore/Platform/PropertyListWriter.hpp"

namespace corvane::PrivilegedHelperEmbeddedDocuments {

// CFBundleInfoDictionaryVersion, CFBundleIdentifier, CFBundleName, CFBundleVersion,
// CFBundleShortVersionString, SMAuthorizedClients, in this order.
OrderedPropertyListDictionary infoPropertyList();

// Label, MachServices, ProgramArguments, RunAtLoad, KeepAlive, StandardOutPath,
// StandardErrorPath, in this order, for the helper's own label and installed tool path.
OrderedPropertyListDictionary launchdPropertyList();

} // namespace corvane::PrivilegedHelperEmbeddedDocuments
