// What the document knows of its path: only that it owns one. The path model
// belongs to the path tools above the framework, which make it on first use
// (DocumentPath in paths/), so the document can hold it without reaching up.
#pragma once

class IDocumentPath {
 public:
  virtual ~IDocumentPath() = default;
};
