#pragma once
// "brisel18-cli floor ACTION": the production floor's batches, its report
// and the supervisor's reconcile, from a shell.
//   floor init                         the floor's tables, made or upgraded
//   floor batch new NAME --chip --image --serial-first --serial-last --serial-at [--serial-format]
//                        [--serial-words] [--failed reuse|void]
//   floor batch list
//   floor report [--batch NAME] [--json | --csv]
//   floor reconcile --batch NAME [--void N | --pass N --port P --image FILE]

class ConsoleOutput;
struct CliOptions;

int runFloor(const CliOptions& options, ConsoleOutput& output);
