[playlist]
NumberOfEntries=3
File2=http://two.example.com/stream
Title2=Second
File1 = http://one.example.com/stream
Title1=First
File3=relative.mp3
Title3=Relative
File4=http://four.example.com/s
Title5=Orphan
FILE6=http://six.example.com/s
File6x=http://ignored.example.com/s
File7=
Length1=-1
Version=2
