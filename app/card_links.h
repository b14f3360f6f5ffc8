#pragma once
// The storage cards a run inserts are links at the device folder's root
// ("Storage Card", "Storage Card2", ...). Each one is recorded in the
// folder's file kCardRecordName before it is made, with the run's process
// id and the folder it points to, so that the links of a run that was killed
// can be told from a card inserted by other means and taken out at the next
// start. Record file, one line a link: PID TAB NAME TAB TARGET LF.

#include <string>

inline constexpr char kCardRecordName[] = ".inserted-cards";

// Adds the link name -> target of this run to the record. False when the
// record cannot be written (the link must then not be made).
[[nodiscard]] bool RecordCardLink(const std::string& device, const std::string& name,
                                  const std::string& target);

// Drops this run's lines from the record (the caller removed its links),
// and the record itself once it is empty.
void ForgetCardLinks(const std::string& device);

// Removes every recorded link whose run is no longer alive, provided it is
// still a link to the recorded target (anything else of that name is left
// alone), and drops those lines. Lines of a running reader stay.
void RemoveStaleCardLinks(const std::string& device);
