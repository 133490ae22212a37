/* What 'ior help TOPIC' prints about what every command shares: the
 * inputs and the JSON outputs. The manual page takes its sections from
 * them too. */
#ifndef IOR_HELP_TOPICS_H
#define IOR_HELP_TOPICS_H

struct HelpTopic {
  const char *name;
  const char *summary;
  const char *text;
};

// The topics, ended by one whose name is NULL.
extern const HelpTopic kHelpTopics[];

#endif
