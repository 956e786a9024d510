#!/usr/bin/perl
# Prints what a Windows shell link (.lnk) starts and where: its target and its working folder,
# one a line, in UTF-8. Reads the link's own bytes (the shell link binary format): the target
# from its LinkInfo (local base path and common path suffix, Unicode where the link has it),
# the working folder from its string data. Usage: shell-link.pl FILE.lnk
use strict;
use warnings;

open(my $file, '<:raw', $ARGV[0]) or die "$ARGV[0]: $!\n";
my $link = do { local $/; <$file> };
my ($headerSize, $flags) = unpack('V x16 V', $link);
die "$ARGV[0]: no shell link\n" unless $headerSize == 0x4C;
use constant {
    HasIdList => 0x1, HasLinkInfo => 0x2, HasName => 0x4, HasRelativePath => 0x8,
    HasWorkingDir => 0x10, HasArguments => 0x20, HasIconLocation => 0x40, IsUnicode => 0x80,
};

# A string ending at the first NUL: single bytes (the ANSI code page, read as Latin-1) or
# UTF-16LE code units.
sub ansi { my ($data, $at) = @_; return substr($data, $at) =~ /^([^\0]*)/ ? $1 : ''; }
sub utf16 {
    my ($data, $at) = @_;
    my @units;
    for (my $i = $at; $i + 1 < length $data; $i += 2) {
        my $unit = unpack('v', substr($data, $i, 2));
        last unless $unit;
        push @units, $unit;
    }
    return pack('U*', @units);
}

my $at = $headerSize;
$at += 2 + unpack('v', substr($link, $at, 2)) if $flags & HasIdList;
my $target = '';
if ($flags & HasLinkInfo) {
    my ($size, $infoHeaderSize, $infoFlags, undef, $baseAt, undef, $suffixAt, $baseAtW, $suffixAtW)
        = unpack('V9', substr($link, $at, 36));
    my $info = substr($link, $at, $size);
    if ($infoHeaderSize >= 0x24 && $baseAtW) {
        $target = utf16($info, $baseAtW) . utf16($info, $suffixAtW);
    } elsif ($infoFlags & 1) {
        $target = ansi($info, $baseAt) . ansi($info, $suffixAt);
    }
    $at += $size;
}
my $workingDir = '';
for my $field (HasName, HasRelativePath, HasWorkingDir, HasArguments, HasIconLocation) {
    next unless $flags & $field;
    my $count = unpack('v', substr($link, $at, 2));
    $at += 2;
    my $bytes = $flags & IsUnicode ? 2 * $count : $count;
    my $text = $flags & IsUnicode ? pack('U*', unpack('v*', substr($link, $at, $bytes)))
                                  : substr($link, $at, $bytes);
    $text =~ s/\0+$//; # Wine counts the string's terminating NUL too
    $workingDir = $text if $field == HasWorkingDir;
    $at += $bytes;
}
die "$ARGV[0]: no target\n" unless length $target;
binmode STDOUT, ':utf8';
print "$target\n$workingDir\n";
